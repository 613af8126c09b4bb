# The octopus boss, angry from a stomp, meets the turtle thrown at it at its
# spot over the floor and deflects it.
kw_add_test(game_devidoza_turtle_deflect_play_tests GL SOURCES bosses/encounters/DevidozaTurtleDeflectPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_devidoza_turtle_deflect_play_tests game_data)
