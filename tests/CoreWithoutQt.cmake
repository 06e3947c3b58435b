# Fails when a file of the toolkit-free libraries names the window toolkit:
# an include of a Qt header, or Qt in their build files. CTest runs it as
#   cmake -DSOURCE_DIR=<the source tree> -P tests/CoreWithoutQt.cmake
set(pattern "#[ \t]*include[ \t]*[<\"]Q|Qt[0-9]*::|find_package[ \t]*\\([ \t]*Qt")
set(found "")
foreach(folder fileio ident menu menutext imagery)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      string(APPEND found "\n  ${file}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "The toolkit-free libraries name Qt:${found}")
endif()
