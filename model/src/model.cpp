// The Orvalis model library: registration and procedures are added here.
namespace telvar::model {
int model_library_marker() { return 0; }
}  // namespace telvar::model
