# SPDX-License-Identifier: Zlib
# Programs of the Emscripten build that run in Node (the unit tests and the
# command-line tools they start) rather than in a page: they see the
# machine's real files (-sNODERAWFS=1), and their exit status is Node's.
# The code is compiled as it is loaded: Emscripten 3.1.6 would otherwise
# hand the .wasm's path to the fetch of Node 18 and later, which wants a URL.
find_program(TILEWALK_NODE NAMES node nodejs REQUIRED)
set(TILEWALK_NODE_LINK -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  -sWASM_ASYNC_COMPILATION=0)

# A command-line tool for Node, with a launcher beside it that has the
# tool's desktop name, so that a test starts it as it would on the desktop.
function(tilewalk_node_tool TARGET)
  target_link_options(${TARGET} PRIVATE ${TILEWALK_NODE_LINK})
  get_target_property(DIR ${TARGET} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT DIR)
    set(DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endif()
  file(MAKE_DIRECTORY ${DIR})
  file(WRITE ${DIR}/${TARGET} "#!/bin/sh\nexec '${TILEWALK_NODE}' \"$0.js\" \"$@\"\n")
  file(CHMOD ${DIR}/${TARGET} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
