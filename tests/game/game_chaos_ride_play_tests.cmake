# Mounts ridden in a chaos game started from its card: the chaos clock's
# jumps and forced running drive the idle Ziv rider, and its immunity
# refuses the tongue's hit on stage 47's dropper; its nonstop attack lunges
# stage 46's Vorido again and again through a held attack.
kw_add_test(game_chaos_ride_play_tests GL SOURCES chaos/ChaosRidePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_chaos_ride_play_tests game_data)
