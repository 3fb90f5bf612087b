# Every road into a business file's year goes through the one entry routine,
# OpenTikFiles of src/shared/tikfiles.cpp: only it takes a year's lock and
# settings (OpenCurrentTik, LoadTikSettings), so a road that entered by them
# itself would leave out the entry's steps (a stopped repair finished or
# named, the cut transfers told, a 6111 re-keying broken off finished, the
# damaged files named). And the routine takes each of those steps.
# Run by CTest: cmake -DSRC=<source dir> -P tik_entry.cmake
file(GLOB_RECURSE sources "${SRC}/src/*.cpp" "${SRC}/src/*.h")
set(faults "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel "${SRC}" "${source}")
  if(rel STREQUAL "src/shared/tikfiles.cpp")
    continue()
  endif()
  file(STRINGS "${source}" lines)
  foreach(line IN LISTS lines)
    # Comments aside; a declaration or the definition of hkm.cpp is no call.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(NOT code MATCHES "(^|[^A-Za-z0-9_])(OpenCurrentTik|LoadTikSettings)[ \t]*\\(")
      continue()
    endif()
    if(code MATCHES "^(TikEntry|bool)[ \t]+(OpenCurrentTik|LoadTikSettings)[ \t]*\\([ \t]*\\)[ \t]*(;|\\{)")
      continue()
    endif()
    string(STRIP "${line}" line)
    string(APPEND faults "  ${rel}: ${line}\n")
  endforeach()
endforeach()
# The entry routine's body takes every step.
file(READ "${SRC}/src/shared/tikfiles.cpp" entry)
string(FIND "${entry}" "TikEntry OpenTikFiles(" begin)
string(FIND "${entry}" "TikEntry OpenCurrentTik() {" end)
if(begin LESS 0 OR end LESS begin)
  string(APPEND faults "  src/shared/tikfiles.cpp: OpenTikFiles is not found before OpenCurrentTik\n")
else()
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${entry}" ${begin} ${length} body)
  foreach(step OpenCurrentTik LoadTikSettings FinishTik6111Rekey CheckYearFiles TellCutTransfers FinishStoppedRepairAtEntry)
    string(FIND "${body}" "${step}()" at)
    if(at LESS 0)
      string(APPEND faults "  OpenTikFiles does not take the step ${step}\n")
    endif()
  endforeach()
endif()
if(faults)
  message(FATAL_ERROR "roads into a business file's year outside OpenTikFiles:\n${faults}")
endif()
