-- The sample game's start: one screen, made current.
function PreloadSounds()
end

-- What the application and the console tell the scripts.
function AppFocusLost() end
function AppFocusGain() end
function FullScreenChange() end
function ScreenDidFinish(screen) end
function RegisterConsoleCommands() end
function DisplayMessage(caption, text, code)
  Log(caption .. ': ' .. text)
end

function StartApplication()
  local screen = CreateScreen()
  GM:SetCurrentScreen(screen)
  Log(GetString('TITLE'))
end
