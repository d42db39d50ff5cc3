# Warnings every target of the host is built with; opt in per target so
# third-party code is not held to them.
function(solitaire_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX,C>:-Wall -Wextra -Wshadow>)
endfunction()
