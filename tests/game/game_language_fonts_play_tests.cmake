# The title's language row stepped by the keyboard and the frame read back:
# FRANÇAIS draws its cedilla, the Japanese row its three characters; the
# options page shows each language's own marks in their glyphs, and the
# Arabic coin-slot prompt of the moth hut panel stands at its edge.
kw_add_test(game_language_fonts_play_tests GL SOURCES rooms/LanguageFontsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_language_fonts_play_tests game_data)
