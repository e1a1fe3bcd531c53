Four passes
technique tech20
decl .\missing.decl
pass
Ambient
1
end
end
technique fixed
decl .\d.decl
pass
Ambient
0
state
CullMode Ccw
LightingEnable 1
Lighting 0 1
SpecularEnable 0
GlobalAmbient 0.2 0.2 0.25 1
DepthWriteEnable 1
DepthCheckEnable 1
DepthCheckFunc LessEqual
TextureState 0
Filter Linear Linear Linear
Address Wrap Mirror Clamp
Blend
ColorOp Modulate2x
ColorSrc Texture Diffuse
AlphaOp Src1
AlphaSrc Texture Current
end
end
TextureState 1
Filter Point Point None
Address Border MirrorOnce
Blend
ColorOp AddSmooth
ColorSrc Current Specular
AlphaOp ModulateAlpha_AddColor
AlphaSrc Factor Current
Factor 2164260863
end
end
end
end
pass
Shadow
10
state
DepthWriteEnable 0
StencilEnable 1
StencilFunc Always
StencilFrontFaceOp Keep Keep Incr
StencilBackFaceOp Keep Keep Decr
TwoSidedStencilEnable 1
end
end
pass
Light
20
vs
filename .\Effect\light.vsh
param 0 World
param 4 InvWorld
param 7 WorldViewProj
param 11 ViewProj
param 15 Proj
param 19 ViewPos
param 20 Position
param 21 Unknown
end
ps
filename .\Effect\light.psh
param 0 Color
end
state
BlendEnable 1
BlendState One One
DepthCheckFunc Equal
end
end
pass
Blend
30
state
BlendEnable 1
BlendState SrcAlpha InvSrcAlpha
CullMode None
TextureState 0
Blend
ColorOp BlendTextureAlpha
ColorSrc Texture Diffuse
AlphaOp Modulate
AlphaSrc Texture Diffuse
end
end
end
end
end
