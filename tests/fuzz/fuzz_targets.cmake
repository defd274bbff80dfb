# The fuzz targets, each a folder here with its seeds.
set(VESK_FUZZ_TARGETS chat_frames reply_marker frame_headers launch_argument account_answers stored_files
                      engine_lines laser_strokes bubble_layout)
