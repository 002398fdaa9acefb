-- The inventory: one slot at the left of the panel, where a tool found in
-- the scene rests (its icon shown); a press on it takes the tool up, a press
-- while it is carried puts it back.
function InventoryOnSceneLoad(inventory)
  -- The first slot lies at (45, 473) from the inventory's corner: the
  -- inventory stands where that puts the slot on the panel's left end.
  inventory:SetXY(15, 231)
  local slot = inventory:CreateObject('slot', CreateAnimationByTextureName('data\\Texture\\GUI\\Panel\\InventorySlot.png'),
    45, 473, 30, 0, 1, 1)
  inventory:SetToolsAnchor(slot)
  inventory:SetToolsVisible(true, 0)
  Log('InventoryOnSceneLoad')
end
function InventoryOnUpdate(dt) end
function InventoryOnObjectMouseDown(o)
  Log('InventoryOnObjectMouseDown ' .. o:GetName())
  local inventory = play_field:GetLevelScreen():GetInventory()
  local tool = inventory:GetToolName(o)
  if tool == '' or inventory:IsToolMoving(tool) then return end
  if play_field:GetTool() == '' then
    play_field:SetTool(tool)
  elseif play_field:GetTool() == tool then
    -- Back into its slot: the slot takes the tool again and shows its icon.
    play_field:SetTool('')
    inventory:GetToolInfo(tool).m_icon:SetOpacity(1)
    inventory:MoveToolToFreeSlot(tool, 0)
    Log('Tool back ' .. tool)
  end
end
function InventoryOnButtonPress(name) Log('InventoryOnButtonPress ' .. name) end
