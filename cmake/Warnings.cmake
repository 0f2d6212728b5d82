# Warnings as errors for our own targets; third-party headers come in as system headers.
function(brk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
endfunction()
