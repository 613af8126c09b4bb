# The Rirar of stage 49's bonus room walked into the wheel past its pool: the knock back.
kw_add_test(game_rirar_knock_play_tests GL SOURCES rooms/RirarKnockPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_rirar_knock_play_tests game_data)
