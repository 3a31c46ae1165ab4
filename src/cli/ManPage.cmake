# Writes lk3100.1 with help2man: the fixed sections of lk3100.h2m, and a SUBCOMMANDS section
# with the --help of every subcommand the program lists, so a new subcommand appears by itself.
# Called by the build: cmake -DLK3100=... -DHELP2MAN=... -DINCLUDE=... -DOUTPUT=... -P ManPage.cmake
execute_process(COMMAND "${LK3100}" --help OUTPUT_VARIABLE help RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "lk3100 --help failed")
endif()
string(FIND "${help}" "Subcommands:\n" start)
string(SUBSTRING "${help}" ${start} -1 listed)
string(FIND "${listed}" "\n\n" end)
string(SUBSTRING "${listed}" 0 ${end} listed)
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" names "${listed}")

set(sections "[SUBCOMMANDS]\n")
foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    execute_process(COMMAND "${LK3100}" ${name} --help OUTPUT_VARIABLE text)
    # The program's footer (chaining, exit status) stands once, in the overview.
    string(FIND "${text}" "\nSubcommands run in the order" footer)
    if(footer GREATER 0)
        string(SUBSTRING "${text}" 0 ${footer} text)
        string(APPEND text "\n")
    endif()
    # Lines that roff would take for requests are escaped.
    string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" text "${text}")
    string(APPEND sections ".SS \"lk3100 ${name}\"\n.nf\n${text}.fi\n")
endforeach()
file(READ "${INCLUDE}" fixed)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(WRITE "${folder}/lk3100-sections.h2m" "${sections}${fixed}")
execute_process(
    COMMAND "${HELP2MAN}" --no-info --section=1
            "--name=command line of the LS5520KT evaluation kit"
            --include=${folder}/lk3100-sections.h2m --output=${OUTPUT} "${LK3100}"
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "help2man failed")
endif()
