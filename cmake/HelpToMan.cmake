# Writes a manual page (roff) from a program's own --help text, so the page never drifts from
# the program. Run as a script:
#   cmake -DPROGRAM=path/to/exe -DNAME=zephra -DSUMMARY="..." -DVERSION=0.1 -DOUT=zephra.1
#         [-DSUBCOMMANDS=ON] -P HelpToMan.cmake
# With SUBCOMMANDS the overview lists subcommands ("  name  summary" lines) and every
# subcommand's own --help text becomes a section of the page.

function(run_help out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                          ${PROGRAM} ${ARGN} --help
                  OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${rc}): ${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Roff treats a backslash as an escape and a line starting with "." or "'" as a request.
function(escape_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Keeps the text's indentation: only blank lines before it and white space after it go.
function(verbatim out text)
  string(REGEX REPLACE "^\n+" "" text "${text}")
  string(REGEX REPLACE "[ \n]+$" "" text "${text}")
  escape_roff(text "${text}")
  set(${out} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

run_help(overview)
string(TOUPPER "${NAME}" upper)
set(page ".TH ${upper} 1 \"\" \"${NAME} ${VERSION}\" \"Zephra Console\"\n")
string(APPEND page ".SH NAME\n${NAME} \\- ${SUMMARY}\n")

# The first line of every help text is its usage line.
string(REGEX MATCH "^usage: [^\n]*" usage "${overview}")
string(REGEX REPLACE "^usage: " "" usage "${usage}")
string(REGEX REPLACE "^usage: [^\n]*\n?" "" rest "${overview}")
escape_roff(usage "${usage}")
string(APPEND page ".SH SYNOPSIS\n.nf\n${usage}\n.fi\n")
string(STRIP "${rest}" rest_stripped)
if(rest_stripped)
  verbatim(body "${rest}")
  string(APPEND page ".SH DESCRIPTION\n${body}")
endif()

if(SUBCOMMANDS)
  string(APPEND page ".SH SUBCOMMANDS\n")
  string(REGEX MATCHALL "\n  [a-z][a-z-]*  " lines "${overview}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" sub)
    run_help(text ${sub})
    verbatim(body "${text}")
    string(APPEND page ".SS ${sub}\n${body}")
  endforeach()
endif()

string(APPEND page ".SH ENVIRONMENT\n"
  ".TP\n.B ZEPHRA_HOME\n"
  "The data home the suite reads and writes (settings, menus, slide shows, histories); "
  "without it \\fI$XDG_DATA_HOME/zephra\\fR, else \\fI~/.local/share/zephra\\fR.\n"
  ".TP\n.B ZEPHRA_DATA_DIR\n"
  "A folder of read-only resources (message catalogues, help, images, samples) to use in "
  "place of the installed \\fIshare/zephra\\fR beside the programs.\n")
string(APPEND page ".SH SEE ALSO\n")
set(others zephra zephra-shell zephra-editor zephra-manager)
list(REMOVE_ITEM others ${NAME})
set(refs "")
foreach(o IN LISTS others)
  list(APPEND refs "\\fB${o}\\fR(1)")
endforeach()
list(JOIN refs ",\n" refs)
string(APPEND page "${refs}\n")
file(WRITE ${OUT} "${page}")
