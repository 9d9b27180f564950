# Lays out the page folder the web host serves (run by the `pages` target):
#   cmake -DSOURCE=<samples/web> -DMODULES=<node_modules> -DDEST=<folder> -P page_folder.cmake
# The sample pages as they are in SOURCE, beside the JavaScript libraries they load, copied from the
# packages `npm ci` installed from package-lock.json. The libraries name three.js by its package name
# ('three'), which only a bundler or an import map resolves, and a worker has no import map: the copy
# names the file itself, relative to the importing one, as a bundler would.
cmake_minimum_required(VERSION 3.25)

set(libraries
    three/LICENSE
    three/build/three.core.js
    three/build/three.module.js
    three/examples/jsm/controls/OrbitControls.js
    three/examples/jsm/controls/TransformControls.js
    three/examples/jsm/loaders/GLTFLoader.js
    three/examples/jsm/loaders/OBJLoader.js
    three/examples/jsm/loaders/STLLoader.js
    three/examples/jsm/utils/BufferGeometryUtils.js
    three/examples/jsm/utils/SkeletonUtils.js
    three-mesh-bvh/LICENSE
    three-mesh-bvh/build/index.module.js)

foreach(library IN LISTS libraries)
  if(NOT EXISTS "${MODULES}/${library}")
    message(FATAL_ERROR "The pages' libraries are not installed (${MODULES}/${library} is missing): "
                        "run `npm ci` in the source folder (scripts/setup.sh does).")
  endif()
endforeach()

# The pages: what changed since the last copy, and nothing left of files that are gone.
file(GLOB_RECURSE wanted RELATIVE "${SOURCE}" "${SOURCE}/*")
file(GLOB_RECURSE present RELATIVE "${DEST}" "${DEST}/*")
foreach(file IN LISTS present)
  if(NOT file IN_LIST wanted AND NOT file IN_LIST libraries)
    file(REMOVE "${DEST}/${file}")
  endif()
endforeach()
file(COPY "${SOURCE}/" DESTINATION "${DEST}")

foreach(library IN LISTS libraries)
  file(READ "${MODULES}/${library}" text)
  get_filename_component(folder "${DEST}/${library}" DIRECTORY)
  file(RELATIVE_PATH three "${folder}" "${DEST}/three/build/three.module.js")
  if(NOT three MATCHES "^\\.")
    set(three "./${three}")
  endif()
  string(REPLACE "from 'three';" "from '${three}';" text "${text}")
  string(REPLACE "from \"three\";" "from \"${three}\";" text "${text}")
  # Written only when it differs: the page server's validators and `cad_host --watch` see the
  # file's time.
  set(target "${DEST}/${library}")
  set(old "")
  if(EXISTS "${target}")
    file(READ "${target}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${target}" "${text}")
  endif()
endforeach()
