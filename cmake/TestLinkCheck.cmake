# Stops the configuration when a test links a name of ours that is no target.
# target_link_libraries takes an unknown name for a system library, so a
# renamed or removed target would otherwise surface only as a link error, or
# not at all where its tests were guarded. Names may be defined after the
# test, so the check runs once the top-level directory is done.
include_guard(GLOBAL)

# lumivex_expect_link_targets(test names...): each name that is neither
# imported (::), a path, a linker flag nor a generator expression must be a
# target by the end of the configuration.
function(lumivex_expect_link_targets test)
  foreach(name ${ARGN})
    if(name MATCHES "::|/|^-|^\\$<")
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY LUMIVEX_EXPECTED_LINK_TARGETS "${test}=${name}")
  endforeach()
endfunction()

function(lumivex_check_link_targets)
  get_property(entries GLOBAL PROPERTY LUMIVEX_EXPECTED_LINK_TARGETS)
  set(missing "")
  foreach(entry ${entries})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 test)
    list(GET pair 1 name)
    if(NOT TARGET "${name}")
      string(APPEND missing "\n  ${test} links ${name}")
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "Tests link names that are no target of this build (renamed or removed?):${missing}")
  endif()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lumivex_check_link_targets)
