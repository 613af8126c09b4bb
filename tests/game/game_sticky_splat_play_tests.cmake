# The sticky wall's splat played with the keyboard on stage 30, both characters
# in the party: drawn while the leader clings to the hanging wall's right face,
# and left on the wall when the thorn low on the face knocks the party off.
kw_add_test(game_sticky_splat_play_tests GL SOURCES rooms/StickySplatPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_sticky_splat_play_tests game_data)
