# Shows that the layer check refuses what the table forbids and lets through
# what it allows: each case is a small source tree checked on its own.
#   cmake -DCHECK=<check_layering.cmake> -DTABLE=<CODINGSTYLE.md> -DWORK=<scratch dir> -P test_layering.cmake
# Case: file | include | ok or the words the refusal must contain. Every
# project header a case names (under the tree, after "." and ".." are taken
# out) is written beside it, as is generated/config.h, an include root of its
# own, so that only the table decides.
cmake_policy(VERSION 3.25)

set(cases
  "world/a.cpp|\"platform/sdl/sdl_host.h\"|world may not include platform/sdl"
  "world/a.cpp|\"platform/headless/headless_host.h\"|world may not include platform/headless"
  "world/a.cpp|\"scenes/art.h\"|world may not include scenes"
  "game/a.h|\"app/main.h\"|game may not include app"
  "robot/a.cpp|<SDL.h>|SDL2 (SDL.h) is not for robot"
  "ui/a.cpp|<sqlite3.h>|SQLite (sqlite3.h) is not for ui"
  "view/a.cpp|<nettle/des.h>|nettle (nettle/des.h) is not for view"
  "platform/a.cpp|\"platform/engine/sprite.h\"|platform may not include platform/engine"
  "platform/engine/a.cpp|\"scenes/sounds.h\"|platform/engine may not include scenes"
  "platform/engine/a.cpp|<SDL.h>|SDL2 (SDL.h) is not for platform/engine"
  "scenes/a.cpp|\"platform/sdl/sdl_host.h\"|scenes may not include platform/sdl"
  "platform/sdl/a.cpp|\"scenes/scenes.h\"|platform/sdl may not include scenes"
  "tools/a.cpp|<vector>|its folder is not in the layer table"
  "world/sub/a.cpp|\"scenes/art.h\"|world may not include scenes"
  # The game folders stand in a row each: world < ads < view < ui < robot < game.
  "world/a.cpp|\"robot/roby.h\"|world may not include robot"
  "world/a.cpp|\"game/game_mngr.h\"|world may not include game"
  "ads/a.cpp|\"robot/roby.h\"|ads may not include robot"
  "view/a.cpp|\"ui/input_mngr.h\"|view may not include ui"
  "ui/a.cpp|\"robot/roby.h\"|ui may not include robot"
  "robot/a.cpp|\"game/game_mngr.h\"|robot may not include game"
  "game/a.cpp|\"scenes/art.h\"|game may not include scenes"
  "game/a.cpp|\"robot/roby.h\"|ok"
  "robot/a.cpp|\"ui/menu_mngr.h\"|ok"
  "ui/a.cpp|\"view/cam.h\"|ok"
  "view/a.cpp|\"world/robot_link.h\"|ok"
  "ads/a.cpp|\"world/robot_link.h\"|ok"
  # Paths through ".." and angle brackets are judged by the file they reach.
  "world/cell.cpp|\"../scenes/art.h\"|world may not include scenes"
  "platform/engine/mixer.cpp|\"platform/engine/../../scenes/sounds.h\"|platform/engine may not include scenes"
  "platform/engine/a.cpp|\"../sdl/sdl_host.h\"|platform/engine may not include platform/sdl"
  "world/a.cpp|<scenes/art.h>|world may not include scenes"
  "world/a.cpp|\"./../scenes/./art.h\"|world may not include scenes"
  "world/a.cpp|\"../../tests/a.h\"|leaves the include roots"
  "world/a.cpp|\"../a.h\"|is in no folder of the layer table"
  # What cannot be resolved cannot be judged.
  "world/a.cpp|\"nowhere/b.h\"|cannot resolve \"nowhere/b.h\""
  "world/a.cpp|\"b.h\"|cannot resolve \"b.h\""
  "platform/sdl/a.cpp|<SDL_ttf.h>|ok"
  "world/a.cpp|\"platform/vec2.h\"|ok"
  "robot/a.cpp|\"world/parcel_mngr.h\"|ok"
  "scenes/a.cpp|\"world/cell.h\"|ok"
  "platform/a.cpp|\"platform/vec2.h\"|ok"
  "platform/a.cpp|<sqlite3.h>|ok"
  "app/a.cpp|\"platform/sdl/sdl_host.h\"|ok"
  "platform/engine/a.cpp|\"sprite.h\"|ok"
  "platform/engine/a.cpp|\"../vec2.h\"|ok"
  "world/a.cpp|\"config.h\"|ok"
  "world/a.cpp|<sys/stat.h>|ok")

set(failures "")
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 include)
  list(GET parts 2 expect)
  math(EXPR n "${n} + 1")
  set(tree ${WORK}/case${n})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/src/${file} "#include ${include}\n")
  file(WRITE ${tree}/generated/config.h "")
  file(WRITE ${tree}/tests/a.h "")
  if(include STREQUAL "\"../a.h\"")
    file(WRITE ${tree}/src/a.h "")
  endif()
  # The header the include names, where it would stand if it existed.
  string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" target "${include}")
  if(NOT target MATCHES "^(nowhere/|b\\.h|SDL|sqlite3|nettle/|sys/|vector|config\\.h|\\.\\./\\.\\./tests|\\.\\./a\\.h)")
    get_filename_component(dir "${file}" DIRECTORY)
    if(target MATCHES "^\\.|^[a-z_]+\\.h$")
      set(header "${tree}/src/${dir}/${target}")
    else()
      set(header "${tree}/src/${target}")
    endif()
    cmake_path(NORMAL_PATH header)
    file(WRITE "${header}" "")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${tree}/src -DTABLE=${TABLE} -DROOTS=${tree}/generated -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect STREQUAL "ok")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${file} including ${include} was refused:\n${out}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND failures "${file} including ${include} was let through")
  else()
    string(FIND "${out}" "${expect}" at)
    if(at LESS 0)
      list(APPEND failures "${file} including ${include}: refused without \"${expect}\":\n${out}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})

if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "layer check: ${n} cases as expected")
