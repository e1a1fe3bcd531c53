# Makes the play folder from the assembled game folder: the programs and the player's own files (settings,
# saves, screenshots, custom maps) stay loose; every other data file goes into one pack, Data.fpk. Loose files
# beside the pack still win over it, so a modder can drop a changed file next to the game.
#   cmake -DGAME_DIR=... -DPLAY_DIR=... -DSTAGE_DIR=... -DFPK=... -P PlayFolder.cmake
foreach(var GAME_DIR PLAY_DIR STAGE_DIR FPK)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "PlayFolder.cmake needs -D${var}=...")
    endif()
endforeach()

set(loose tarnholt restart README.txt)
set(settings Config.cfg GameConfig.cfg) # the player's once copied: a rebuild keeps what they chose
set(personal Save.save Error.log Screenshots CustomMap)

file(REMOVE_RECURSE ${STAGE_DIR})
file(MAKE_DIRECTORY ${STAGE_DIR} ${PLAY_DIR})
file(GLOB entries RELATIVE ${GAME_DIR} ${GAME_DIR}/*)
foreach(entry ${entries})
    list(FIND loose ${entry} isLoose)
    list(FIND personal ${entry} isPersonal)
    list(FIND settings ${entry} isSetting)
    if(isSetting GREATER -1)
        if(NOT EXISTS ${PLAY_DIR}/${entry})
            file(COPY ${GAME_DIR}/${entry} DESTINATION ${PLAY_DIR})
        endif()
    elseif(isLoose GREATER -1)
        file(COPY ${GAME_DIR}/${entry} DESTINATION ${PLAY_DIR})
    elseif(isPersonal EQUAL -1)
        file(COPY ${GAME_DIR}/${entry} DESTINATION ${STAGE_DIR})
    endif()
endforeach()
file(MAKE_DIRECTORY ${PLAY_DIR}/Screenshots)
file(COPY ${GAME_DIR}/Screenshots/README.txt DESTINATION ${PLAY_DIR}/Screenshots)
execute_process(COMMAND ${FPK} create ${PLAY_DIR}/Data.fpk ${STAGE_DIR} RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
    message(FATAL_ERROR "fpk could not pack ${STAGE_DIR}")
endif()
file(REMOVE_RECURSE ${STAGE_DIR})
