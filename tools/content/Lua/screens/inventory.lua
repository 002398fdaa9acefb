-- The inventory: nothing of its own yet besides logging.
function InventoryOnSceneLoad(inventory) Log('InventoryOnSceneLoad') end
function InventoryOnUpdate(dt) end
function InventoryOnObjectMouseDown(o) Log('InventoryOnObjectMouseDown ' .. o:GetName()) end
function InventoryOnButtonPress(name) Log('InventoryOnButtonPress ' .. name) end
