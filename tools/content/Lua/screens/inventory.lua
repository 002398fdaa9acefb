-- The inventory: one slot at the left of the panel, where a tool found in
-- the scene rests (its icon shown); a press on it takes the tool up, a press
-- while it is carried puts it back.
function InventoryOnSceneLoad(inventory)
  -- The first slot lies at (45, 473) from the inventory's corner: the
  -- inventory stands where that puts the slot on the panel's left end.
  inventory:SetXY(15, 231)
  inventory:CreateObject('slot', CreateAnimationByTextureName('data\\Texture\\GUI\\Panel\\InventorySlot.png'),
    45, 473, 30, 0, 1, 1)
  -- The tools rest on the slot (the one the game needs: every slot of an
  -- anchor standing on the first one falls on it).
  inventory:SetToolsAnchor(inventory:GetObject('slot'))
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
    PutToolBack()
  end
end
-- The carried tool back into its slot: the slot takes it again and shows
-- its icon.
function PutToolBack()
  local tool = play_field:GetTool()
  if tool == '' then return end
  local inventory = play_field:GetLevelScreen():GetInventory()
  play_field:SetTool('')
  local icon = inventory:GetToolInfo(tool).m_icon
  if icon then icon:SetOpacity(1) end
  inventory:MoveToolToFreeSlot(tool, 0)
  Log('Tool back ' .. tool)
end
function InventoryOnButtonPress(name) Log('InventoryOnButtonPress ' .. name) end
