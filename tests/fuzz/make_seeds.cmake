# cmake -DFIXTURES=<inbound_frames.json> -DOUT=<folder> -P make_seeds.cmake
# Writes every fixture frame to its own seed file.
file(READ ${FIXTURES} rows)
string(JSON count LENGTH "${rows}")
math(EXPR last "${count} - 1")
file(MAKE_DIRECTORY ${OUT})
foreach(i RANGE ${last})
    string(JSON frame GET "${rows}" ${i} frame)
    file(WRITE ${OUT}/seed_${i} "${frame}")
endforeach()
