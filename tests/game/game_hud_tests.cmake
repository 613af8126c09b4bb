# The in-stage HUD (timers, slides, bars, assist icons, tag-pause dimming,
# hard-mode panel) and the screen transition (its phases frame by frame, the
# room change it makes, the soul-link animation and its particles, the bonus
# title card), the bonus countdown and retry prompt, the pick-up animation,
# the button prompts and the chaos-mode HUD, and what they draw, read back
# from the headless device.
kw_add_test(game_hud_tests GL SOURCES gui/HudTransitionTest.cpp gui/HudTest.cpp flow/BonusCountdownTest.cpp flow/BonusRetryTest.cpp
  gui/PickupAnimationTest.cpp gui/ChaosHudTest.cpp gui/ButtonPromptTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
