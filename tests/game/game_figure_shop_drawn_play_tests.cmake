# The arcade's figure shop read back from the frames drawn, on a save area a
# player could hold: the price's coin icon by a figure not yet bought and
# the layers of a figure's pose drawn over it.
kw_add_test(game_figure_shop_drawn_play_tests GL SOURCES rooms/FigureShopDrawnPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_figure_shop_drawn_play_tests game_data)
