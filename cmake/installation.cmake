# Install rules and the Debian package (CPack). `cmake --install build --prefix /tmp/x` lays out the
# whole tree; `cpack -G DEB` in the build folder makes pelvaro_<version>_<arch>.deb.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(pelvaro_ressources ${PROJECT_SOURCE_DIR}/resources)
set(pelvaro_genere ${PROJECT_BINARY_DIR}/generated)
set(pelvaro_id fr.pelvaro.Pelvaro)
set(pelvaro_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/pelvaro)  # Debian's name, not the project's

# Manual pages and the changelog are installed compressed, as Debian policy asks; -n keeps the
# package reproducible (no time stamp in the gzip header).
function(pelvaro_gzip source sortie)
    add_custom_command(OUTPUT ${sortie}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${sortie}.tmp
        COMMAND gzip -9nf ${sortie}.tmp
        COMMAND ${CMAKE_COMMAND} -E rename ${sortie}.tmp.gz ${sortie}
        DEPENDS ${source} VERBATIM)
endfunction()

set(pelvaro_comprimes)
set(pelvaro_pages pelvaro-liste)
if(TARGET pelvaro)
    list(APPEND pelvaro_pages pelvaro)
endif()
foreach(page IN LISTS pelvaro_pages)
    configure_file(${pelvaro_ressources}/${page}.1.in ${pelvaro_genere}/${page}.1 @ONLY)
    pelvaro_gzip(${pelvaro_genere}/${page}.1 ${pelvaro_genere}/${page}.1.gz)
    list(APPEND pelvaro_comprimes ${pelvaro_genere}/${page}.1.gz)
    install(FILES ${pelvaro_genere}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
pelvaro_gzip(${pelvaro_ressources}/changelog ${pelvaro_genere}/changelog.gz)
list(APPEND pelvaro_comprimes ${pelvaro_genere}/changelog.gz)
add_custom_target(pelvaro_documents ALL DEPENDS ${pelvaro_comprimes})

install(TARGETS pelvaro-liste RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The lexicon and the headword groups, where the programs look for them: bin/../share/pelvaro.
install(FILES ${PROJECT_BINARY_DIR}/share/pelvaro/lexique.bin ${PROJECT_BINARY_DIR}/share/pelvaro/regroupements.tsv
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/pelvaro)
# The shipped English meanings.
install(FILES ${PROJECT_BINARY_DIR}/share/pelvaro/dcc-noyau.tsv ${PROJECT_BINARY_DIR}/share/pelvaro/dodson-nt.tsv
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/pelvaro)
# The guesser's rules, learnt from the lexicon, beside it.
install(FILES ${PROJECT_BINARY_DIR}/share/pelvaro/devineur.bin DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/pelvaro)
install(FILES ${pelvaro_ressources}/completion/pelvaro-liste
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
install(FILES ${pelvaro_ressources}/copyright ${pelvaro_genere}/changelog.gz DESTINATION ${pelvaro_docdir})

if(TARGET pelvaro)
    install(TARGETS pelvaro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    configure_file(${pelvaro_ressources}/${pelvaro_id}.metainfo.xml.in ${pelvaro_genere}/${pelvaro_id}.metainfo.xml @ONLY)
    install(FILES ${pelvaro_genere}/${pelvaro_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
    install(FILES ${pelvaro_ressources}/${pelvaro_id}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
    install(DIRECTORY ${pelvaro_ressources}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons)
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelvaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Projet Pelvaro")
set(CPACK_PACKAGE_CONTACT "Équipe Pelvaro <equipe@pelvaro.fr>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vocabulary list of Ancient Greek texts")
set(CPACK_PACKAGE_DESCRIPTION
    "Pelvaro builds the vocabulary list of a polytonic Ancient Greek text: every\n"
    "distinct word form with the number of times it occurs, in Greek alphabetical\n"
    "order (bare letters first, then breathing and accent) or by decreasing\n"
    "frequency, saved as files for a spreadsheet or a web page. The list by\n"
    "dictionary headword (lemma) comes from an open form-headword lexicon built\n"
    "from Ancient Greek treebanks and the GLAUx corpus (CC BY-SA 4.0).\n"
    "\n"
    "The package holds the desktop program (French interface) and the\n"
    "command-line tool pelvaro-liste, which writes the same lists for many texts\n"
    "at once.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries from the binaries, plus what the program loads at run time: the Greek font it falls
# back to, Qt's French translations (standard buttons) and the window-system plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-sil-gentiumplus, qt6-translations-l10n")
if(TARGET pelvaro)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
endif()
include(CPack)
