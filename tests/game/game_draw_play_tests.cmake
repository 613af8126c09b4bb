# What the drawing scripts show in play with the keyboard, the frames drawn
# for real and read back: the charged spin's smear, the charged leap's
# flashes, a mount jumped onto, the pip ship's effects, the checkpoint's star
# and the ice map's scenery.
kw_add_test(game_draw_play_tests GL SOURCES rooms/DrawPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_draw_play_tests game_data)
# The same on games of their own, each on a save area a player could hold:
# the checkpoint the assist makes on stage 23's iced floor and a carried
# partner.
kw_add_test(game_draw_own_play_tests GL SOURCES rooms/DrawOwnPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_draw_own_play_tests game_data)
# The title's file cards read back from the frames drawn, after a game of
# two players saved in play and started again on its save area: both
# portraits in the second player's order, and a one-player file's lone one.
kw_add_test(game_file_card_portraits_play_tests GL SOURCES rooms/FileCardPortraitsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_file_card_portraits_play_tests game_data)
