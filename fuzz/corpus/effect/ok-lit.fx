Lit
technique fixed
decl .\d.decl
pass
Ambient
3
vs
filename x.vsh
param 0 WorldViewProj
param 4 InvWorld
end
ps
filename x.psh
param 0 Color
end
samples 4
state
CullMode None
BlendState SrcAlpha InvSrcAlpha
DepthCheckFunc LessEqual
StencilOp Keep Incr Keep
TextureState 0
Filter Linear Linear Point
Address Clamp Clamp
Blend
ColorOp Modulate
ColorSrc Texture Diffuse
AlphaOp Src1
AlphaSrc Diffuse Current
Factor 4278190080
end
end
end
end
end
