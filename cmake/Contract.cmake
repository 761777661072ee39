# The page<->core contract (contract/commands.json) as C++ constants: the
# command, shell-command and event names, the limits and the standing notes,
# generated at configure time into the `veltrine_contract` interface library,
# so the command table, the shell, the engine and the tests hold themselves to
# the same file the page's types are generated from.
set(VELTRINE_CONTRACT_DIR "${PROJECT_SOURCE_DIR}/contract")
set(contract_json "${VELTRINE_CONTRACT_DIR}/commands.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${contract_json}")
file(READ "${contract_json}" contract_text)

# The `name` of every entry of the array `member` as a C++ initializer list.
function(contract_names member out_list out_count)
  string(JSON count LENGTH "${contract_text}" ${member})
  set(names "")
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON name GET "${contract_text}" ${member} ${index} name)
    string(APPEND names "\n    \"${name}\",")
  endforeach()
  set(${out_list} "${names}" PARENT_SCOPE)
  set(${out_count} ${count} PARENT_SCOPE)
endfunction()

contract_names(commands command_names command_count)
contract_names(shell_commands shell_command_names shell_command_count)
contract_names(events event_names event_count)

set(limits "")
string(JSON limit_count LENGTH "${contract_text}" limits)
math(EXPR last_limit "${limit_count} - 1")
foreach(index RANGE ${last_limit})
  string(JSON limit_name MEMBER "${contract_text}" limits ${index})
  string(JSON limit_value GET "${contract_text}" limits ${limit_name} value)
  string(JSON limit_description GET "${contract_text}" limits ${limit_name} description)
  string(APPEND limits "// ${limit_description}\ninline constexpr std::uint64_t ${limit_name} = ${limit_value};\n")
endforeach()

# The standing notes as C++ string literals. They are written as they stand,
# so a note holding a quote or a backslash stops the build instead of
# generating a wrong literal.
string(JSON standing_notes_description GET "${contract_text}" standing_notes description)
string(JSON standing_note_count LENGTH "${contract_text}" standing_notes texts)
set(standing_notes "")
math(EXPR last_note "${standing_note_count} - 1")
foreach(index RANGE ${last_note})
  string(JSON note GET "${contract_text}" standing_notes texts ${index})
  if(note MATCHES "[\"\\\\]")
    message(FATAL_ERROR "contract/commands.json: standing note ${index} holds a quote or a backslash.")
  endif()
  string(APPEND standing_notes "\n    \"${note}\",")
endforeach()

set(contract_header_dir "${CMAKE_BINARY_DIR}/generated/contract")
configure_file("${PROJECT_SOURCE_DIR}/cmake/contract.hpp.in"
  "${contract_header_dir}/veltrine/contract/contract.hpp" @ONLY)
add_library(veltrine_contract INTERFACE)
target_include_directories(veltrine_contract INTERFACE "${contract_header_dir}")
