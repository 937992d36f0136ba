# Run after the framework has written the LV2 bundle's dsp.ttl (cmake -DTTL=... -P this file),
# to mend two things JUCE 7.0.5 writes wrongly.
#
# The maker has no web address or e-mail; the framework writes them as empty links, which
# hosts resolve to the manifest file itself and show as the maker's address. They go.
#
# And it writes the scale points of choice and on/off parameters as normalised values
# (0, 0.5, 1) while it declares the parameter's range and reads patch:Set values in plain
# units (0 to 2 for the meter): a host offering the "Meter" menu would send 0.5 for "Gain
# Reduction" and get "Output +10". A choice's k-th scale point is its index, minimum + k.

cmake_minimum_required (VERSION 3.22)

file (READ "${TTL}" text)

string (REPLACE "\t\tfoaf:homepage <> ;\n" "" text "${text}")
string (REPLACE "\t\tfoaf:mbox <> ;\n" "" text "${text}")

set (fixed "")
set (rest "${text}")

while (TRUE)
    string (FIND "${rest}" "lv2:scalePoint" start)

    if (start EQUAL -1)
        string (APPEND fixed "${rest}")
        break()
    endif()

    # The parameter's minimum is the last one declared before its scale points.
    string (SUBSTRING "${rest}" 0 ${start} before)
    string (REGEX MATCHALL "lv2:minimum [-0-9.]+" minima "${before}")
    list (GET minima -1 minimumDeclaration)
    string (REGEX REPLACE "lv2:minimum " "" minimum "${minimumDeclaration}")

    string (SUBSTRING "${rest}" ${start} -1 points)
    string (FIND "${points}" " .\n" end)
    string (SUBSTRING "${points}" 0 ${end} block)
    string (SUBSTRING "${points}" ${end} -1 rest)

    set (index 0)
    set (rewritten "")

    while (TRUE)
        string (FIND "${block}" "rdf:value " valueStart)

        if (valueStart EQUAL -1)
            string (APPEND rewritten "${block}")
            break()
        endif()

        math (EXPR valueStart "${valueStart} + 10")
        string (SUBSTRING "${block}" 0 ${valueStart} head)
        string (SUBSTRING "${block}" ${valueStart} -1 tail)
        string (FIND "${tail}" " ;" valueEnd)
        string (SUBSTRING "${tail}" ${valueEnd} -1 block)
        math (EXPR value "${minimum} + ${index}")
        string (APPEND rewritten "${head}${value}")
        math (EXPR index "${index} + 1")
    endwhile()

    string (APPEND fixed "${before}${rewritten}")
endwhile()

file (WRITE "${TTL}" "${fixed}")
