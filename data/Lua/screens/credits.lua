-- The credits over the hidden menu: the list rolls once with the wind
-- blowing, and gives the menu back at its end or on "Back"; "Website" opens
-- the studio's page.

function OnCredits()
  Log('OnCredits')
  MENU:ScreenHide()
  local credits = CreateCreditsScreen()
  -- The menu's picture, dimmed and mirrored (the same room seen from its
  -- other side), under the list the screen draws itself.
  local backdrop = credits:CreateAnimation('data\\Texture\\Screens\\Menu.jpg')
  backdrop:GetAnimation():SetFlip(true, false, true)
  backdrop:SetXY(512, 384)
  backdrop:SetZ(-1)
  backdrop:SetOpacity(0.3)
  credits:SetCyclic(false)
  credits:SetSpeed(CREDITS_SPEED or 60)
  -- The list's own press sound plays as it closes.
  local back = AddButton(credits, 'Back', 780, 700, 'OnCreditsBack')
  back:SetActionSound('')
  back:SetKeyEquivalent(ESCAPE_KEY)
  AddButton(credits, 'Website', 24, 700, 'OnCreditsWebsite')
  CREDITS = credits
  GM:SetCurrentScreen(credits)
  -- Wind blows while the names roll.
  PlaySoundCyclic('Wind')
end

local function CloseCredits()
  StopSound('Wind')
  CREDITS:ButtonPress('Back')
  CREDITS = nil
  GM:SetCurrentScreen(MENU)
end

function OnCreditsBack()
  Log('OnCreditsBack')
  CloseCredits()
end

function CreditsFinished()
  Log('CreditsFinished')
  CloseCredits()
end

function OnCreditsWebsite()
  Log('OnCreditsWebsite')
  APP:OpenUrlFromFile('data\\text\\url.txt')
end
