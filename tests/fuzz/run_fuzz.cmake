# Runs one fuzz harness for a bounded time over its seeds:
#   cmake -DFUZZER=<exe> -DMODE=libfuzzer|driver -DSEEDS=<seed folder> -DWORK=<scratch folder> -P run_fuzz.cmake
# INKTHISTLE_FUZZ_SECONDS in the environment sets the time (20 s by default).
set(seconds 20)
if(DEFINED ENV{INKTHISTLE_FUZZ_SECONDS})
  set(seconds $ENV{INKTHISTLE_FUZZ_SECONDS})
endif()
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/crashes)
# New inputs go to the scratch corpus; the committed seeds are only read.
set(args -max_total_time=${seconds} -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10 -max_len=65536
  -artifact_prefix=${WORK}/crashes/ -print_final_stats=1)
if(MODE STREQUAL "libfuzzer")
  execute_process(COMMAND ${FUZZER} ${args} ${WORK}/corpus ${SEEDS} RESULT_VARIABLE result)
else()
  execute_process(COMMAND ${FUZZER} ${args} ${SEEDS} RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzzing ${FUZZER} failed (${result}); the input is in ${WORK}/crashes")
endif()
