# The game's copyright file, host/packaging/copyright.in (Debian's
# machine-readable format: the project's own licence and every third-party
# file compiled into the program, with holders and licence texts), filled in
# with the maintainer. The Debian package installs it as
# /usr/share/doc/solitaire/copyright; the Windows packages carry the same
# file as licences\copyright.txt.
#
#   solitaire_configure_copyright(<output file>)
function(solitaire_configure_copyright output)
  configure_file("${CMAKE_SOURCE_DIR}/packaging/copyright.in" "${output}" @ONLY)
endfunction()
