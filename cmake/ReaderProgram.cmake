# zento_reader_program(NAME PRODUCT) builds a reader program for one product
# key. The key is compiled into the program, as each product ships its own.
function(zento_reader_program name product)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/program/main.cpp)
  target_compile_definitions(${name} PRIVATE ZENTO_PRODUCT_KEY=u"${product}")
  target_link_libraries(${name} PRIVATE velmora zentoplatform)
endfunction()
