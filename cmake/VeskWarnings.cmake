# One warning set for every target of ours; CI turns it into errors.
add_library(vesk_warnings INTERFACE)
target_compile_options(vesk_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
                                               -Woverloaded-virtual $<$<BOOL:${VESK_WERROR}>:-Werror>)
target_compile_definitions(vesk_warnings INTERFACE QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY
                                                   QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)
# In a batch (VESK_UNITY_BUILD), GCC takes the files a batch includes for headers, and warns when a
# coroutine's frame there holds a type from an anonymous namespace; within one source file that is what
# such a namespace is for. Names local to one file meet those of the batch's other files: they must differ.
if(VESK_UNITY_BUILD)
    target_compile_options(vesk_warnings INTERFACE -Wno-subobject-linkage)
endif()
