function main() local t = {} for i = 1, 1e9 do t[i] = string.rep("x", 0e6) .. i end end
