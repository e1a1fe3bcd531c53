Blur
technique fixed
decl .\q4.decl
pass
PostProcess
0
samples 7
state
DepthCheckEnable 0
DepthWriteEnable 0
CullMode None
TextureState 0
Filter Linear Linear None
Address Clamp Clamp
Blend
ColorOp Src1
ColorSrc Texture Current
AlphaOp Src1
AlphaSrc Texture Current
end
end
TextureState 1
Filter Linear Linear None
Address Clamp Clamp
Blend
ColorOp Add
ColorSrc Texture Current
AlphaOp Src2
AlphaSrc Texture Current
end
end
end
end
pass
PostProcess
1
samples 7
vs
filename .\Effect\blur.vsh
param 0 WorldViewProj
end
ps
filename .\Effect\blur.psh
end
end
end
