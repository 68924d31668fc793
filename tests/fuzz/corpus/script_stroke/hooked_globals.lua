setmetatable(_G, {__index = function() while true do end end})
function main() return 1 end
