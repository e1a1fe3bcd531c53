Nothing
technique tech20
decl .\d.decl
end
