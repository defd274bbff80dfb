# vesk_fuzz_target(<name> <sources...>): a libFuzzer executable over app sources, with clang's
# address and undefined-behaviour sanitizers. `app` names src/app for the sources.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
# Some readers belong to QObject classes.
set(CMAKE_AUTOMOC ON)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network)
set(app ${CMAKE_CURRENT_LIST_DIR}/../../src/app)

function(vesk_fuzz_target name)
    add_executable(${name} ${ARGN})
    target_include_directories(${name} PRIVATE ${app} /usr/include/qcoro6 /usr/include/qcoro6/qcoro)
    target_compile_definitions(${name} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -g -O1)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE Qt6::Core Qt6::Network)
endfunction()
