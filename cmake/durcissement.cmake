# The program's own build flags: hardening as Debian's hardening=+all gives it, and build
# paths mapped away so that the same sources give the same bytes wherever they lie.
#   boutique_durcir(TARGET...)   applied to the program and the library it is made of, once
#                                their link options are set

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)

# A packager who passes flags of their own (CXXFLAGS, LDFLAGS, or the cache variables) keeps
# exactly theirs; so does a build without optimisation, where FORTIFY cannot work, and the
# sanitized one, whose runtime does its own checks.
option(BOUTIQUE_DURCI "Harden the program when no compiler or linker flags are given" ON)
string(STRIP "${CMAKE_CXX_FLAGS}${CMAKE_EXE_LINKER_FLAGS}" boutique_drapeaux_donnes)
set(boutique_types_optimises Release RelWithDebInfo MinSizeRel)
if(BOUTIQUE_DURCI AND NOT WIN32 AND NOT BOUTIQUE_SANITIZE AND boutique_drapeaux_donnes STREQUAL ""
   AND CMAKE_BUILD_TYPE IN_LIST boutique_types_optimises)
  set(BOUTIQUE_DURCIR ON)
else()
  set(BOUTIQUE_DURCIR OFF)
endif()

if(BOUTIQUE_DURCIR)
  # Level 3 needs the compiler's dynamic object sizes (gcc 12, clang 14); 2 otherwise.
  check_cxx_source_compiles([=[
#if !defined(__has_builtin) || !__has_builtin(__builtin_dynamic_object_size)
#error no dynamic object size
#endif
int main() { return 0; }]=] BOUTIQUE_FORTIFY_3)
  if(BOUTIQUE_FORTIFY_3)
    set(boutique_fortify 3)
  else()
    set(boutique_fortify 2)
  endif()
  set(BOUTIQUE_DRAPEAUX_DURCIS -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${boutique_fortify}
      -fstack-protector-strong -Wformat -Werror=format-security)
  # Not every target has them: stack clash on most, control flow on x86 only.
  check_cxx_compiler_flag(-fstack-clash-protection BOUTIQUE_STACK_CLASH)
  if(BOUTIQUE_STACK_CLASH)
    list(APPEND BOUTIQUE_DRAPEAUX_DURCIS -fstack-clash-protection)
  endif()
  check_cxx_compiler_flag(-fcf-protection BOUTIQUE_CF_PROTECTION)
  if(BOUTIQUE_CF_PROTECTION)
    list(APPEND BOUTIQUE_DRAPEAUX_DURCIS -fcf-protection)
  endif()
  set(BOUTIQUE_LIENS_DURCIS -Wl,-z,relro -Wl,-z,now)
  message(STATUS "Programme durci : ${BOUTIQUE_DRAPEAUX_DURCIS} ${BOUTIQUE_LIENS_DURCIS}")
endif()

function(boutique_durcir)
  foreach(cible IN LISTS ARGN)
    # Whatever else the packager chose, the paths of this machine stay out of the bytes.
    # The last matching map wins: the build folder's, which may lie inside the sources.
    target_compile_options(${cible} PRIVATE
      -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=construction)
    if(BOUTIQUE_DURCIR)
      set_target_properties(${cible} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      target_compile_options(${cible} PRIVATE ${BOUTIQUE_DRAPEAUX_DURCIS})
      get_target_property(type ${cible} TYPE)
      get_target_property(liens ${cible} LINK_OPTIONS)
      if(type STREQUAL EXECUTABLE)
        target_link_options(${cible} PRIVATE ${BOUTIQUE_LIENS_DURCIS})
        # A later -pie would undo -static-pie: the static program is already one.
        if(NOT "-static-pie" IN_LIST liens)
          target_link_options(${cible} PRIVATE -pie)
        endif()
      endif()
    endif()
  endforeach()
endfunction()
