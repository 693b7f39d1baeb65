# SPDX-License-Identifier: MIT
# The Debian changelog of the package, written from CHANGELOG.md (Keep a
# Changelog) when the tree is configured, so that the project's history is
# written in one place only.
#
#   length_converter_debian_changelog(MARKDOWN OUTPUT MAINTAINER LATEST_EPOCH)
#
# Each "## [X.Y.Z] - YYYY-MM-DD" section becomes one entry, "### Added" and
# the like a "* Added:" item with the section's bullets under it; sections
# without a version ("Unreleased"), comments and link definitions are left
# out. The newest entry is dated LATEST_EPOCH (the time of the release
# commit: Debian wants every entry later than the one before, and two
# releases may share a day), the others at midnight UTC of their date. A
# Markdown line of at most 76 columns gives a line under Debian's 80.
include_guard(GLOBAL)

# Sets OUT to the RFC 5322 date Debian changelogs use, for EPOCH seconds.
function(length_converter_rfc5322_date epoch out)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  if(saved STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
  set(${out} "${date}" PARENT_SCOPE)
endfunction()

# Sets OUT to the seconds since 1970 of midnight UTC on YYYY-MM-DD (the
# proleptic Gregorian calendar's day count, as in C++20's chrono). Kept:
# string(TIMESTAMP) formats a time (SOURCE_DATE_EPOCH's) but reads no date.
function(length_converter_midnight_epoch iso_date out)
  string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-0?([0-9]+)-0?([0-9]+)$" _ "${iso_date}")
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR seconds "(${era} * 146097 + ${day_of_era} - 719468) * 86400")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

function(length_converter_debian_changelog markdown output maintainer latest_epoch)
  file(READ "${markdown}" text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${markdown}")
  set(changelog "")
  set(entry "")
  set(entry_trailer "")
  set(in_release FALSE)
  set(in_comment FALSE)
  set(first_version "")
  # Line by line without CMake lists, which would split at ";" and "[".
  string(APPEND text "\n")
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" end)
    string(SUBSTRING "${text}" 0 ${end} line)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${text}" ${end} -1 text)

    if(in_comment OR line MATCHES "^<!--")
      set(in_comment TRUE)
      if(line MATCHES "-->")
        set(in_comment FALSE)
      endif()
    elseif(line MATCHES "^## \\[([0-9]+\\.[0-9]+\\.[0-9]+)\\] - ([0-9-]+)$")
      string(APPEND changelog "${entry}${entry_trailer}")
      set(version "${CMAKE_MATCH_1}")
      if(first_version STREQUAL "")
        set(first_version "${version}")
        set(epoch "${latest_epoch}")
      else()
        string(APPEND changelog "\n")
        length_converter_midnight_epoch("${CMAKE_MATCH_2}" epoch)
      endif()
      length_converter_rfc5322_date("${epoch}" date)
      set(entry "${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n")
      set(entry_trailer "\n -- ${maintainer}  ${date}\n")
      set(in_release TRUE)
    elseif(line MATCHES "^## ")
      set(in_release FALSE)
    elseif(NOT in_release OR line STREQUAL "" OR line MATCHES "^\\[[^]]+\\]: ")
      # Outside a release, an empty line or a link definition.
    elseif(line MATCHES "^### (.+)$")
      string(APPEND entry "  * ${CMAKE_MATCH_1}:\n")
    else()
      # A bullet ("- ...") or its continuation ("  ..."), under its heading.
      string(APPEND entry "    ${line}\n")
    endif()
  endwhile()
  string(APPEND changelog "${entry}${entry_trailer}")

  if(NOT first_version STREQUAL PROJECT_VERSION)
    message(WARNING "${markdown}: the newest release is '${first_version}', "
                    "not the project's version ${PROJECT_VERSION}")
  endif()
  # Rewritten only when it changes, so that nothing made from it is made again.
  file(WRITE "${output}.new" "${changelog}")
  file(COPY_FILE "${output}.new" "${output}" ONLY_IF_DIFFERENT)
  file(REMOVE "${output}.new")
endfunction()
