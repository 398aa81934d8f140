# Fuzz targets of the SDK's readers of medium content and settings files.
quorvane_fuzzer(fuzz_zip_listing QuorvaneSDK)
quorvane_fuzzer(fuzz_rar_listing QuorvaneSDK)
quorvane_fuzzer(fuzz_archive_listing QuorvaneSDK)
quorvane_fuzzer(fuzz_ini QuorvaneSDK)
