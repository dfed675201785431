# The executable: the manifest, the capability and the embedded front end become constant data.
# (Filled in by the framework build; see native/tools/.)
