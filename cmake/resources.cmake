# The resource archive is compiled from resources/ by the resource compiler and
# appended to executables after linking (ELF ignores trailing bytes).
# brisquel_attach_resources(target) appends the application's archive.
set(BRISQUEL_ARCHIVE ${CMAKE_BINARY_DIR}/brisquel.res)
file(GLOB_RECURSE BRISQUEL_RES_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
if(TARGET rescomp)
  add_custom_command(OUTPUT ${BRISQUEL_ARCHIVE}
    COMMAND rescomp -o ${BRISQUEL_ARCHIVE} ${CMAKE_SOURCE_DIR}/resources
    DEPENDS rescomp ${BRISQUEL_RES_SRC}
    COMMENT "Compiling the resource archive")
  add_custom_target(brisquel_resources DEPENDS ${BRISQUEL_ARCHIVE})
endif()

function(brisquel_attach_resources target)
  if(TARGET brisquel_resources)
    add_dependencies(${target} brisquel_resources)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E cat $<TARGET_FILE:${target}> ${BRISQUEL_ARCHIVE} > $<TARGET_FILE:${target}>.tmp
      COMMAND ${CMAKE_COMMAND} -E rename $<TARGET_FILE:${target}>.tmp $<TARGET_FILE:${target}>
      COMMAND chmod +x $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()
