# The bonus warp-back met at stage 39's second return spot, where it clears
# the coins away and turns by the reverse checkpoint marker; and stage 13's
# taptap touching the turtle carried on the duck's back, which hurts the duck;
# and stage 45's bonus left on Zader, whose rider the warp-back launches with
# a small hop; stage 2's first bonus left for the return spot in a centring
# zone, where the camera starts the room on the zone's band; and stage 38's
# second bonus left riding its Vorido, whose fall in the upward zone over the
# return spot the camera holds high.
kw_add_test(game_warpback_contacts_play_tests GL SOURCES rooms/WarpbackContactsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_warpback_contacts_play_tests game_data)
