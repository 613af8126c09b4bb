# The stage-flow pieces a player meets, played with the keyboard: the stage
# entry zones, stage 14's timed spawners and their linked group's end, stage
# 3's pit indicator, player stop and helper trophy, and the arcade hub's
# moth-room exit; the camera's markers:
# the start triggers of stages 2 and 36, stage 2's centring zones and stage
# 36's magnet in its field; the stage events of stages 16 and 21 and of
# stage 25's fifth bonus room, with the chosen jumper of its second wave.
kw_add_test(game_stage_flow_play_tests GL SOURCES rooms/StageFlowPlayTest.cpp rooms/CameraMarkersPlayTest.cpp rooms/SpawnersShotAndWrapPlayTest.cpp
  rooms/StageEventsWalkPlayTest.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_flow_play_tests game_data)
# Background sets that stage events hide and show: stage 60's scenery
# changes.
kw_add_test(game_stage_scenery_sets_play_tests GL SOURCES rooms/StageScenerySetsPlayTest.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_scenery_sets_play_tests game_data)
# Stage 25's first and second bonus rooms: the moon coin their enemy's defeat
# gives out.
kw_add_test(game_bonus_coin_play_tests GL SOURCES rooms/BonusRoomCoinPlayTest.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_bonus_coin_play_tests game_data)
# Stage 2's bonus warps with a condition: the card, the moon coin held back
# until every bonus coin is taken or the minchi is beaten, and the time
# running out with the condition unmet.
kw_add_test(game_bonus_condition_play_tests GL SOURCES rooms/BonusConditionPlayTest.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_bonus_condition_play_tests game_data)
# Every stage's bonus warps holding the conditions the bonus order table
# pairs with their rooms; the puzzle room's cover card, the coins rooms of
# stages 3 and 1 holding their moon coins back until their bonus coins are
# taken, and stage 1's room warp into its secret room.
kw_add_test(game_bonus_order_play_tests GL SOURCES rooms/BonusOrderPlayTest.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_bonus_order_play_tests game_data)
# Stage 59's third scenery change met in a cannon's flight: the flown player
# carried down with the camera onto the lower part's floor, and on to its
# goal; its two room warps, each leading back to its return point.
kw_add_test(game_stage59_flight_play_tests GL SOURCES rooms/Stage59FlightPlayTest.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage59_flight_play_tests game_data)
# The same flight by a party of both characters: the partner carried down
# with the leader.
kw_add_test(game_stage59_party_flight_play_tests GL SOURCES rooms/Stage59PartyFlightPlayTest.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage59_party_flight_play_tests game_data)
# The same flight in a two-player game: the two-player marker carried down
# with the flown player.
kw_add_test(game_stage59_two_player_flight_play_tests GL SOURCES rooms/Stage59TwoPlayerFlightPlayTest.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage59_two_player_flight_play_tests game_data)
# Stage 37's secret-exit trophy jumped into by a party with a visible
# companion: the party lifted out of sight, the screen whitened, the map.
kw_add_test(game_trophy_party_play_tests GL SOURCES rooms/TrophyPartyPlayTest.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_trophy_party_play_tests game_data)
