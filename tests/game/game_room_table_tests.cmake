# Every room of the room list entered through the real start-up and played:
# what its kind holds, ground under the players, no runtime error, enemies
# and markers at work.
kw_add_test(game_room_table_tests GL SOURCES rooms/RoomTableTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_room_table_tests game_data)
# The kept list of the objects the run may leave unmade is read from the
# source folder.
target_compile_definitions(game_room_table_tests PRIVATE KW_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The stages walked through and the deaths met on the way read no pixels:
# their frames draw on the no-op driver. The walk-through cases that read
# what a frame shows (a chaser's preview, an ice stage's floor) have a
# program of their own, which draws for real.
kw_add_test(game_walk_through_tests GL SOURCES rooms/WalkThroughTest.cpp rooms/DeathRestartTest.cpp BootedGame.cpp
  NoRasterising.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_walk_through_tests game_data)
kw_add_test(game_walk_through_shown_tests GL SOURCES rooms/WalkThroughShownTest.cpp rooms/IceMapShownTest.cpp
  BootedGame.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_walk_through_shown_tests game_data)
# The deaths play cannot bring about, dealt through the game's damage routine
# as their toucher would run it: no playing test, as it calls a routine of
# the game.
kw_add_test(game_death_dealt_tests GL SOURCES rooms/DeathDealtTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_death_dealt_tests game_data)
# A new game played through, and a knock-out: no pixel is read, so their
# frames draw on the no-op driver.
kw_add_test(game_playthrough_tests GL SOURCES rooms/PlaythroughTest.cpp rooms/KnockOutTest.cpp BootedGame.cpp
  NoRasterising.cpp LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_playthrough_tests game_data)
# The game played with game pads alone, from the title on.
kw_add_test(game_gamepad_play_tests GL SOURCES rooms/GamepadPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_gamepad_play_tests game_data)
# The controls rebound through the game's menu, by keyboard and by pad, and
# played with; the restart given a key there and pressed in a stage; the
# keyboard page's pointer drawn at the chosen slot.
kw_add_test(game_rebind_play_tests GL SOURCES rooms/RebindPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_rebind_play_tests game_data)
# Two devices at play: one player changing devices mid-stage, and two players
# each on a device of its own, side by side in one stage; the partner
# buttons of one player and of two players on one keyboard.
kw_add_test(game_two_device_play_tests GL SOURCES rooms/TwoDevicePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_two_device_play_tests game_data)
# The menus played: every options page and row by keys and by pad, kept for
# the next start; the quits; the game in every language; the action rows
# (the controls reset, the bonus and minigame restarts), damaged slots and
# the scoreboard's minigame cells. No pixel is read.
kw_add_test(game_menu_play_tests GL SOURCES rooms/MenuPlayTest.cpp rooms/MenuRowsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_menu_play_tests game_data)
# The arcade hub's doors walked to and entered: its exit to the moth hut
# room, and its hint shop, which leads into moth-hut mode and a hint bought
# on the map; the stage entry under its first cabinet walked onto, the other
# cabinets and the props met on the floor, the last cabinet bumped by a walk
# across its upper half, the ceiling secret found from its
# ledge, the figure gallery played by a pad.
kw_add_test(game_arcade_play_tests GL SOURCES rooms/ArcadePlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_arcade_play_tests game_data)
# The mounts ridden into the water of their rooms: swimming, strokes and
# puffs, the charge and the dash with its trail.
kw_add_test(game_mount_water_tests GL SOURCES rooms/MountWaterTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_mount_water_tests game_data)
# The mounts ridden by keys: the Zader's flight, flaps, screech and echo,
# Ziv's turn, jump and curl, the Vorido's dash and lunge, s20's Rivaza
# petted; and the duck's charged spin.
kw_add_test(game_mount_ride_tests GL SOURCES rooms/MountRideTest.cpp rooms/SpinPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_mount_ride_tests game_data)
# The free mounts met in the stages: a Vorido in a plain pool dived onto by
# a swimmer, petted and left in the water; a Zader petted and flown into an
# empty statue, and one whose screech turns a still enemy into a pushed one,
# which leaves a still one again when it leaves play, and whose next screech
# pushes the pushed one back without beating it.
kw_add_test(game_mount_meet_tests GL SOURCES rooms/MountMeetPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_mount_meet_tests game_data)
# The duck's shell jump off the turtle it has thrown, with the turtle in the
# party.
kw_add_test(game_shell_jump_tests GL SOURCES rooms/ShellJumpPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_shell_jump_tests game_data)
# A mount that shields its rider with two players at play.
kw_add_test(game_two_player_mount_tests GL SOURCES rooms/TwoPlayerMountPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_two_player_mount_tests game_data)
# The mounts that leave their rider open, ridden into harm with a partner
# to fall back on; a body knocked out in a pool hopping up in the water.
kw_add_test(game_mount_harm_play_tests GL SOURCES rooms/MountHarmPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_mount_harm_play_tests game_data)
# A mount's button prompt met by its rider.
kw_add_test(game_mount_prompt_play_tests GL SOURCES rooms/MountPromptPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_mount_prompt_play_tests game_data)
# A checkpoint made by an enemy, and the player sent back to it.
kw_add_test(game_checkpoint_enemy_play_tests GL SOURCES rooms/CheckpointEnemyPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_checkpoint_enemy_play_tests game_data)

# The water of the stages played: lava and harmful pools walked into, stage
# 28's water raised by its event after a bonus, a torrent ridden on a mount.
# No pixel is read.
kw_add_test(game_water_play_tests GL SOURCES rooms/WaterPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_water_play_tests game_data)
# The player's rarer rows: a restart while riding, the ground pound onto
# the trapdoor in free-roam play.
kw_add_test(game_player_rows_play_tests GL SOURCES rooms/PlayerRowsPlayTest.cpp BootedGame.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_player_rows_play_tests game_data)
# The rarer stage pieces met in play: a floor saw hung upside down, torrents
# turned every way and overlapping, ridden on a mount, and a bonus room's
# spawned coins.
kw_add_test(game_stage_variants_play_tests GL SOURCES rooms/StageVariantsPlayTest.cpp BootedGame.cpp NoRasterising.cpp
  LIBS game_code game_package runner_run pack runner_os)
add_dependencies(game_stage_variants_play_tests game_data)
