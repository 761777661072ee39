# Writes the GResource description of the page's files. Run at every build
# (cmake -P) so that a rebuilt page is picked up without reconfiguring:
#   -DPAGE_DIR=<built page> -DFALLBACK_DIR=<placeholder page>
#   -DPREFIX=<resource root> -DOUTPUT=<xml> -DSTAMP=<stamp file>
# The page is PAGE_DIR when it holds an index.html, else FALLBACK_DIR. The
# xml is rewritten only when the file list changes, and the stamp only when
# a file's contents change, so rebuilding an unchanged page relinks nothing.
if(EXISTS "${PAGE_DIR}/index.html")
  set(root "${PAGE_DIR}")
else()
  set(root "${FALLBACK_DIR}")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
list(SORT files)
set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"${PREFIX}\">\n")
set(signature "${root}\n")
foreach(file IN LISTS files)
  if(file MATCHES "(^|/)\\.")
    continue()
  endif()
  string(APPEND xml "    <file alias=\"${file}\">${root}/${file}</file>\n")
  file(SHA256 "${root}/${file}" digest)
  string(APPEND signature "${file} ${digest}\n")
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")

foreach(pair IN ITEMS "OUTPUT;xml" "STAMP;signature")
  list(GET pair 0 target_variable)
  list(GET pair 1 content_variable)
  set(target "${${target_variable}}")
  set(content "${${content_variable}}")
  set(old "")
  if(EXISTS "${target}")
    file(READ "${target}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${target}" "${content}")
  endif()
endforeach()
