# The menu object driven frame by frame: navigation and hold-repeat, value
# changes, confirm, cancel and the ways out, the option list's layout and
# drawing on the headless device, and the rebinding page; the arrow keys
# and Enter through the whole input layer; the action figures gallery.
kw_add_test(game_menu_object_tests GL SOURCES menu/MenuObjectTest.cpp menu/MenuGalleryTest.cpp menu/MenuObjectKeyboardTest.cpp StageFixture.cpp
  LIBS game_code game_package runner_run pack runner_os)
