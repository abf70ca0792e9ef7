# The resource archive is compiled from resources/ by the resource compiler and
# appended to executables after linking (ELF ignores trailing bytes). The
# framework's resources come first, the application's after them, so that the
# application's entries take precedence.
# brisquel_attach_resources(target) appends the application's archive.
# brisquel_attach_archive(target archive sources...) compiles `sources` (folders
# or files, one layer each) into `archive` and appends it to `target`.
set(BRISQUEL_ARCHIVE ${CMAKE_BINARY_DIR}/brisquel.res)
set(BRISQUEL_RES_LAYERS ${CMAKE_SOURCE_DIR}/resources/framework ${CMAKE_SOURCE_DIR}/resources/app)
file(GLOB_RECURSE BRISQUEL_RES_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
if(TARGET rescomp)
  add_custom_command(OUTPUT ${BRISQUEL_ARCHIVE}
    COMMAND rescomp -o ${BRISQUEL_ARCHIVE} ${BRISQUEL_RES_LAYERS}
    DEPENDS rescomp ${BRISQUEL_RES_SRC}
    COMMENT "Compiling the resource archive")
  add_custom_target(brisquel_resources DEPENDS ${BRISQUEL_ARCHIVE})
endif()

function(brisquel_attach_resources target)
  if(TARGET brisquel_resources)
    add_dependencies(${target} brisquel_resources)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND rescomp --attach $<TARGET_FILE:${target}> ${BRISQUEL_ARCHIVE}
      VERBATIM)
  endif()
endfunction()

function(brisquel_attach_archive target archive)
  set(sources ${ARGN})
  set(deps)
  foreach(s ${sources})
    if(IS_DIRECTORY ${s})
      file(GLOB found CONFIGURE_DEPENDS ${s}/*.rsrc)
      list(APPEND deps ${found})
    else()
      list(APPEND deps ${s})
    endif()
  endforeach()
  get_filename_component(name ${archive} NAME_WE)
  add_custom_command(OUTPUT ${archive}
    COMMAND rescomp -o ${archive} ${sources}
    DEPENDS rescomp ${deps}
    COMMENT "Compiling resource archive ${name}")
  add_custom_target(${target}_${name} DEPENDS ${archive})
  add_dependencies(${target} ${target}_${name})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND rescomp --attach $<TARGET_FILE:${target}> ${archive}
    VERBATIM)
endfunction()
