# The in-stage HUD (timers, slides, bars, assist icons) and the screen
# transition (its phases frame by frame, the room change it makes,
# the soul-link animation and its particles, the bonus title card) and what
# it draws, read back from the headless device.
kw_add_test(game_hud_tests GL SOURCES HudTransitionTest.cpp HudTest.cpp BonusCountdownTest.cpp BonusRetryTest.cpp
  PickupAnimationTest.cpp ChaosHudTest.cpp ButtonPromptTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
