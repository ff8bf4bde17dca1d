# Warnings are errors only when the build asks for it (CI does): a new compiler's new warning must
# not stop a user's build.
option(TAGROVE_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra)
if(TAGROVE_WERROR)
    add_compile_options(-Werror)
endif()
