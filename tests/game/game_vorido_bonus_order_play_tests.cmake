# A ridden Vorido taken out of stage 38's second bonus room in a randomizer
# game, back to the stage whose warp the bonus order led into it.
kw_add_test(game_vorido_bonus_order_play_tests GL SOURCES rooms/VoridoBonusOrderPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_vorido_bonus_order_play_tests game_data)
