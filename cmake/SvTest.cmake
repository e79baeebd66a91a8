# sv_add_test(<name> TIER pure|offscreen|gl SOURCES <files...> LIBS <targets...>)
# pure: no display at all; offscreen: widgets on the offscreen platform;
# gl: on a private Xvfb with the xcb platform (scripts/run-gl-test.sh sets the
# platform and a private runtime directory itself, over what the caller set).
# Concurrent `xvfb-run -a` runs can pick the same display number, so GL tests
# hold one lock between them.
function(sv_add_test name)
  cmake_parse_arguments(T "" "TIER" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIER)
    set(T_TIER pure)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  if(T_TIER STREQUAL "gl")
    set(asan_flag "")
    if(SORVAN_SANITIZE)
      set(asan_flag --asan)
    endif()
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-gl-test.sh ${asan_flag} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK xvfb)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(T_TIER STREQUAL "pure" OR T_TIER STREQUAL "offscreen")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${T_TIER} TIMEOUT 300)
endfunction()

# Adds a test to the thread-sanitizer run (`ctest -L scheduler`, built
# through the target sv_scheduler_tests): the scheduler's own tests and those
# that drive a playback thread from elsewhere.
function(sv_add_tsan_test name)
  add_dependencies(sv_scheduler_tests ${name})
  set_property(TEST ${name} APPEND PROPERTY LABELS scheduler)
  if(SORVAN_TSAN)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp die_after_fork=0")
  endif()
endfunction()
